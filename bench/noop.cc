// Starts and exits at once: the cost of a process of this build, against which
// the identifier writers are measured.
int main() { return 0; }
