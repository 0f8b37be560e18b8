/* compile-check: -std=c11 -pedantic-errors */
/* An object-like macro keeps the blank after its name, whatever follows it;
   a function-like one keeps its "(" right after the name. */
#define NEG - 1
#define CLOSE )
#define STR "x"
#define PAREN (2)
#define F(x) ((x) + 1)
#define G/**/(x)
#define EMPTY
_Static_assert(NEG == -1 && PAREN == 2 && F(1) == 2, "values");
static int x;
_Static_assert(sizeof STR == 2 && sizeof G == sizeof(int), "object-like G");
int f(int x CLOSE { return x EMPTY; }
