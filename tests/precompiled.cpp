// The translation unit that compiles the tests' precompiled headers
// (tests/CMakeLists.txt); it holds nothing of its own.
