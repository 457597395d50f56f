/*
 * Hands the command line to Setwick_Main and exits with its result.
 */
#include "Setwick.h"

int main(int argc, char *argv[]) { return Setwick_Main(argc, argv); }
