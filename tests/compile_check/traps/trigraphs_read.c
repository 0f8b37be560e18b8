/* compile-check: -std=c17 */
/* Where trigraphs are replaced (strict C before C23), "??/" is a backslash:
   before a line end a continuation, before a quote an escape; "??'" is "^",
   no quote; and "??=" is "#", which opens a directive only first on its
   line. */
struct S { // c ??/
char pad[9];
int b;
};
_Static_assert(sizeof(struct S) == sizeof(int), "pad is in the comment");
int f(void)
{
	int fo??/
o = 1;
	return foo;
}
int g(void) ??/
{
	return 2;
}
const char s[] = "x??/" // y";
_Static_assert(sizeof s == 8, "one literal, the quote escaped");
int c = 1 ??' 3; /* c
{ // d */ int w = 4;
int z;
_Static_assert(sizeof c + sizeof w + sizeof z == 3 * sizeof(int), "");
int k = '??'';
_Static_assert(sizeof k == sizeof(int), "");
#ifdef NOT_DEFINED
x; ??=else
#error the trigraph moved to the start of a line
#endif
/* A directive whose line "??/" continues, in brackets: where the "??/"
   stands first on its line, the "#" opens the directive. */
int h = sizeof(
??/
#define INSIDE 1
int) * INSIDE;
