/* compile-check: -std=gnu11 */
/* The word that stays on the line of else, do or case is a whole token. */
enum { tag$1 = 5, caf\u00e9 = 6, naïve = 7 };
double f(int k)
{
	double x = 0;
	int a$b = 0, v = 0;
	if (k) x = 1; else x = 1e+5;
	do x = 0x1p-3; while (0);
	if (k) v = 1; else a$b = 1;
	switch (k) { case tag$1: return 1; case caf\u00e9: return 2; case 0x1e +1: return 3; }
	if (k) v = 2; else v = caf\u00e9 + naïve;
	return x + a$b + v;
}
