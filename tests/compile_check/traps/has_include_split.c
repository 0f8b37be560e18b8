/* compile-check: -std=gnu11 */
/* A name that a continuation splits is still __has_include, and asks for a
   header name: its "//" is no comment. */
#if __has_incl\
ude(<sys//types.h>)
#define FOUND_SPLIT_NAME 1
#else
#define FOUND_SPLIT_NAME 0
#endif
#if 0
#elif defined __has_include && __has_\
include (<sys//stat.h>) && 1
#define FOUND_IN_ELIF 1
#endif
#if (__has_include(<sys/\
/types.h>))
#define FOUND_SPLIT_HEADER_NAME 1
#endif
#if __has_include\
(<sys//types.h>) && !__has_include(<no//such.h>)
#define FOUND_SPLIT_BEFORE_PARENTHESIS 1
#endif
int a;
_Static_assert(FOUND_SPLIT_NAME == 1 && FOUND_IN_ELIF == 1, "the split names were read");
_Static_assert(FOUND_SPLIT_HEADER_NAME == 1 && FOUND_SPLIT_BEFORE_PARENTHESIS == 1, "the header names were read");
int b;
_Static_assert(sizeof a + sizeof b == 2 * sizeof(int), "the lines after them are code");
