/* compile-check: -std=c11 -pedantic-errors */
/* Macro bodies with every operator; each body is compared token by token. */
#define OPS(a, b) a+b-a*b/a%b^a&b|~a!b=a<b>a<=b>=a==b!=a&&b||a<<b>>a+=b-=a*=b/=a%=b^=a&=b|=a<<=b>>=a->b++a--b?a:b,a.b
#define PUNCT [ ] ( ) { } . ... ; : ? # ## ,
#define STR(x) #x
#define XSTR(x) STR(x)
#define CAT(a, b) a ## b
#define VA(fmt, ...) fmt __VA_ARGS__
#define NEG(x) - -x
#define DEREF(p) x / *p
#define MINUS_MINUS(x) x - --x
_Static_assert(CAT(1, 2) == 12 && NEG(3) == 3, "pasting and unary minus");
_Static_assert(sizeof XSTR(abc) == 4 && sizeof STR(a  b) == 4, "stringizing");
_Static_assert(1 - -1 == 2 && 1 - - 1 == 2, "tokens kept apart");
