/* compile-check: -std=gnu11 -Wno-trigraphs */
/* In gnu modes trigraphs are not replaced: "??/" is three characters, also
   at the end of a // comment. */
_Static_assert(sizeof("??/") == 4 && sizeof("??=??(??)??<??>??!??'??-") == 25, "no replacement");
// ??/
int b;
int c = 1 ? 2 : 3;
_Static_assert(sizeof b == sizeof(int), "the line after ??/ is code");
