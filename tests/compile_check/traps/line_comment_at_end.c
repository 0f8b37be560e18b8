/* compile-check: -std=c11 */
/* The input ends inside a // comment. */
int z; // end