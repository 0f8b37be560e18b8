/* compile-check: -std=c11 -pedantic-errors */
/* Universal character names and UTF-8 letters are parts of words: the blank
   between two words stays, and a word does not end at them. */
enum { \u00e9 = 1, caf\u00e9 = 2, été = 3, naïve = 4, \U0001D400x = 5 };
_Static_assert(\u00e9 + caf\u00e9 + été + naïve + \U0001D400x == 15, "five words");
static int \u00e9v = 6;
static const int éw = 7;
int f(int k) {
	if (k) return \u00e9v; else return éw;
}
int g(int k) {
	switch (k) { case \u00e9: return caf\u00e9; case été: return 0; default: return été; }
}
unsigned étés;
struct \u00e9s { int x; } \u00e9t;
