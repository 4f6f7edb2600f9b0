// time-core: filled in as the module is built.
