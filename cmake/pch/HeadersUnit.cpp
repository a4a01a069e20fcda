// The unit that the precompiled headers of the test command's build are made
// with (qv_precompiled_headers in cmake/QvTargets.cmake); it holds no code.
int main() { return 0; }
