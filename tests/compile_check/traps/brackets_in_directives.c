/* compile-check: -std=c11 -pedantic-errors */
/* A bracket left open in a directive does not reach past its line. */
#define OPEN_CALL g(1,
int y;
#define OPEN_INDEX [1
int z[2];
int g(int a, int b) { return a + b; }
int h(void) { return OPEN_CALL 2) + y + z OPEN_INDEX]; }
_Static_assert(sizeof y == sizeof(int) && sizeof z == 2 * sizeof(int), "declared");
/* A group opened in code may close on a directive line; the rest of that
   line stays in the directive. */
int k(int a)
{
	int b = 0;
	if (a
#define CLOSE ) b = 2;
	CLOSE
	return b;
}
