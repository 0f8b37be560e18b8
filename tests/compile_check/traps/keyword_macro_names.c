/* compile-check: -std=c11 */
/* A macro's name may spell a keyword: a function-like one keeps its "("
   right after the name, as any other does. */
#define if(x) ((x) + 1)
#define while(a, b) ((a) * (b))
_Static_assert(if(1) == 2 && while(2, 3) == 6, "function-like");
int f(void) { return if(0); }
