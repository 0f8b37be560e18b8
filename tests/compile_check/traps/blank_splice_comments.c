/* compile-check: -std=c11 */
/* A backslash with blanks before its line end continues the line for gcc
   and clang (they warn): a // comment that ends so takes the next line in,
   and a comment opener or closer split so is one. Each line that a
   comment takes in this way must stay the one it takes. */
struct S { // c \ 
char pad[9];
int b;
};
_Static_assert(sizeof(struct S) == sizeof(int), "pad is in the comment");
int v = /* c *\ 
/ 1 + /* d */ 2;
_Static_assert(sizeof v == sizeof(int), "");
int g(void) /\	
/ c
{
	return 1;
}
int h(void)
{ // c \	 
  return 2;
  return 3;
}
