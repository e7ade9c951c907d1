// Linked with every object of the core library and only core's own
// libraries (see src/CMakeLists.txt): the link is the check, the program does
// nothing.
int main()
{
    return 0;
}
