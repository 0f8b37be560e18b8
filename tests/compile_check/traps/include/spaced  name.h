/* Included inside a bracket: a number, and a macro that says it was read. */
#define SPACED_NAME_READ 1
40
