/* compile-check: -std=c11 -pedantic-errors */
/* The white space after the name of an object-like macro keeps it
   object-like, also where a continuation puts the name on a later line of
   its directive: "X(" would make a macro with a parameter list. */
#define\
 X (2) + 1
#define \
Y (3)
#define \
Z\
 (4)
%:define\
	W (5)
#\
define\
  V (6)
_Static_assert(X == 3 && Y == 3 && Z == 4 && W == 5 && V == 6, "object-like macros");
