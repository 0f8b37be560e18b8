/* compile-check: -std=c11 -pedantic-errors */
/* A // comment that is waiting when a "{" comes stays in front of the
   brace's line, never before the brace on the same line. */
int f(int a) { // the function
	{ // a block
		int b = a + 1; // a statement
		if (b) // a header
		{
			return b;
		}
	}
	return 0;
}
_Static_assert(sizeof(int) >= 2, "the file ends in code, not in a comment");
