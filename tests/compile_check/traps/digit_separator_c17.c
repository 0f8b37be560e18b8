/* compile-check: -std=c17 -pedantic-errors */
/* Before C23, C reads no digit separators: "1'a'" is the number 1 and the
   character literal 'a', and a comment may follow it where C23 and C++ read
   a literal. */
#define DROP(...)
#define STR(x) #x
DROP(1'a' // it's
)
DROP(0'b', // c'
  2)
_Static_assert(sizeof STR(1'a'  'b  //  c') == 16, "one literal holds the slashes");
int x;
_Static_assert(sizeof x == sizeof(int), "");
