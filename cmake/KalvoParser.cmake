# Generated option parsers: see kalvo_add_parser().
