/* compile-check: -std=c11 */
/* A bracket that a macro closes: the formatter ends inside a group, and the
   last line must still end. */
#define CLOSE )
int v = (2 CLOSE;
_Static_assert(sizeof v == sizeof(int), "");
int w[(3 CLOSE];
