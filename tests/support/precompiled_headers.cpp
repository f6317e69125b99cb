// Compiled only to make the precompiled headers of the test build (tests/support/CMakeLists.txt);
// its object is linked nowhere.
