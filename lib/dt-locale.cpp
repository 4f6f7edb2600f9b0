// dt-locale: filled in as the module is built.
