/* compile-check: -std=gnu11 */
/* "//" and "/*" inside a header name are no comments. */
#include <sys//types.h>
# /* a comment before the name */ include <stddef.h> // and one after
#if __has_include(<sys//stat.h>) && !__has_include(<no//such/*header.h>)
#define FOUND 1
#else
#define FOUND 0
#endif
#if defined __has_include && __has_include (  <stdio.h>  )
#define FOUND_TOO 1
#endif
#define HEADER <stddef.h>
#include HEADER
_Static_assert(FOUND == 1 && FOUND_TOO == 1, "__has_include was read");
_Static_assert(sizeof(off_t) >= 4 && sizeof(size_t) >= 4, "the headers were read");
