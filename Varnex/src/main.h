#pragma once
// The program's entry: restart-with-message mode, second instance hand-over,
// or the first instance that runs the editor.

// The whole of main; the tests run it in child processes too.
int VarnexMain(int& argc, char** argv);

// Restarts the program with "Unexpected programm termination." and asks a
// running batch server to close; installed before the crash handlers.
void TerminateHandler();
