/*
 * Hands the process arguments to VarnexMain and returns its exit code.
 */
#include "main.h"

int main(int argc, char** argv)
{
    return VarnexMain(argc, argv);
}
