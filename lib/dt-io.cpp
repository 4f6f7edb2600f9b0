// dt-io: filled in as the module is built.
