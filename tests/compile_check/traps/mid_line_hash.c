/* compile-check: -std=gnu11 */
/* A "#" inside a line starts no directive, also in a group that is skipped
   under a name the formatter cannot know. */
#ifdef NEVER_DEFINED_DOCS
Note: use x; #endif to close it, see item #2.
  if (a) #define X
#endif
int y;
_Static_assert(sizeof y == sizeof(int), "the group ended at its own #endif");
