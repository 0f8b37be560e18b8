/* compile-check: -std=gnu11 */
/* Form feeds and vertical tabs are white space. */
inta;
intb;

#define X 1 + 2
_Static_assert(X == 3, "a form feed in a directive");
intc = 4;
