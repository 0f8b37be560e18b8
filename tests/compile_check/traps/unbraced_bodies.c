/* compile-check: -std=c11 */
/* A statement after an unbraced body, on the body's line: joined statements
   must not lay it out indented as the body, as if the header guarded it.
   Each line starts with a statement, so that gcc finds no fault in the
   source itself, which it would in a line that a header starts. */
struct p { int a, b; };
int bodies(int a, int b)
{
	int x = 0, y = 0, n = 0;
	n++; if (a) x = 1; x += 2; y = x;
	n++; if (a) x = 1; else x = 2; y += x; n++;
	n++; if (a) if (b) x = 3; else x = 4; y += x; n++;
	n++; if (a) x = 5; else if (b) x = 6; else x = 7; y += x; n++;
	n++; while (a > 10) a--; a++; n++;
	n++; for (x = 0; x < 3; x++) y += x; y *= 2; n++;
	n++; for (;;) if (a) break; else a = 1; y += a;
	n++; do y++; while (y < 5); y += 2; n++;
	n++; if (a) do y++; while (y < 9); y += 3; n++;
	n++; do { y--; } while (y > 20); y += 4; n++;
	n++; while (b > 5) { b--; } b++; n++;
	n++; if (a) while (b > 1) { b--; } b += 2; n++;
	n++; if (a) ; y += 5; n++;
	n++; while (0) ; y += 6; n++;
	n++; if (b) y = (struct p){ 1, 2 }.a; y += 7; n++;
	n++; if (a) y++; /* after the body */ y += 9; n++;
	n++; if (a) y++; y += 10; // after the next statement
	n++; switch (a) { case 1: if (b) y = 1; y += 11; break; default: if (b) y = 2; else y = 3; y += 12; }
	n++; if (a) goto done; y += 13;
done:	n++; if (b) y++; n++;
	return x + y + n + a + b;
}
