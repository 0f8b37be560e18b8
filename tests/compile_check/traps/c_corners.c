/* compile-check: -std=gnu17 */
/* Old and GNU C: K&R definitions, asm, _Generic, designators, labels and
   case ranges, empty macro arguments. */
int knr(a, b) int a; char *b; { return a + (b != 0); }
void fence(void) { __asm__ volatile ("" : : : "memory"); }
int mov(int y) { int x; __asm__ ("movl %1, %0" : "=r"(x) : "r"(y)); return x; }
#define KIND(x) _Generic((x), int: 1, double: 2, default: 0)
_Static_assert(KIND(1) == 1 && KIND(1.0) == 2 && KIND('a') == 1, "_Generic");
struct pt { int x, y; struct { int c; } in; } p = { .y = 2, .x = 1, .in.c = 3 };
int arr[5] = { [2] = 3, [4] = 5 };
_Static_assert(sizeof arr == 5 * sizeof(int), "designators");
int sw(int k)
{
	switch (k) {
	case 1 ... 3: goto done;
	case 'a' ... 'z': return 2;
	case ':': return 3;
	default: ;
	}
	/* Values that no case takes get here through the empty default: 9 gives 4 and 0 gives 5. */
	return k ? 4 : 5;
done:
	return 1;
}
#define FIRST(a, b) a
#define CAT(a, b) a ## b
#define EMPTY()
/* The empty first argument makes FIRST vanish and leaves CAT only the 2, so this declares int e1 =
   2. */
int FIRST(, 1) e1 = CAT(, 2) EMPTY();
_Static_assert(CAT(1, ) == 1 && CAT(, 2) == 2, "empty arguments");
/* The unnamed zero-width field ends the allocation unit, so g starts in the next one. */
struct bits { unsigned f : 3, : 0, g : 2; };
