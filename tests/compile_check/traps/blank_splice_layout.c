/* compile-check: -std=c11 */
/* A backslash, blanks, then a line end: gcc and clang read a continuation
   there (and warn). The white space after it keeps two tokens apart, a
   literal that it continues may not have its next line indented, and a
   directive goes on past it. */
#define STR(x) #x
_Static_assert(sizeof STR(a\ 
 b) == 4, "two names");
int f(void)
{
	enum { C = 'a\  
b' };
	static const char s[] = "c\ 
d";
	_Static_assert(C == 'ab' && sizeof s == 3, "nothing went into the literals");
	return C;
}
#define BODY(a) a \ 
 + 1; return a;
int g(int a) { return BODY(a) }
int h(int a)
{
	int r = (a -\ 
	  -1);
	return r;
}
