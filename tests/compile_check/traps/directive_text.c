/* compile-check: -std=gnu11 */
/* The text of #error, #warning and #pragma message, and the lines of an
   #if 0 group, are copied as they are: an apostrophe there opens nothing. */
#ifdef NEVER_DEFINED
#error don't define NEVER_DEFINED
#endif
#if 0
This isn't code; int x; #endif
  if (a) b; else c;   // nor this
#elif 0
it's still skipped
#else
#define TAKEN 1
#endif
#pragma message("it's fine")
#pragma GCC diagnostic ignored "-Wdon't-exist"
_Static_assert(TAKEN == 1, "the #else group was taken");
_Static_assert(sizeof("a   b") == 6, "the literal keeps its spaces");
_Static_assert(sizeof('a') == sizeof(int) && '\'' == 39, "character literals");
