#include <stdio.h>
/* A small program to show the formatter at work. */
int count(const char* s) { int n = 0; while (*s) { if (*s == ' ') n++; s++; } return n; }
int main(int argc, char** argv)
{
    for (int i = 1; i < argc; i++) {
        if (count(argv[i]) > 0) printf("%s has spaces\n", argv[i]); // a trailing comment that is long enough to be wrapped at the right margin
        else
            printf("%s\n", argv[i]);
    }
// an own-line comment
    switch (argc) {
    case 1: puts("no arguments"); break;
    default: puts("some arguments");
    }
    return 0;
}
