/* compile-check: -std=c11 */
/* The last line has no line end. */
#define LAST 1
_Static_assert(LAST == 1, "");
int z;