// tzraw: filled in as the module is built.
