/*
 * Hands the command line to startProgram and returns its exit status.
 */
#include "app/Programmstart.h"

int main(int argc, char* argv[]) { return startProgram(argc, argv); }
