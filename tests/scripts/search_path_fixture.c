/* A library that loads nothing, whose search path a test writes over (the placeholder it was
   linked with) to make a library that asks the loader to search the folders of its case. */
int searchPathFixture(void) { return 0; }
