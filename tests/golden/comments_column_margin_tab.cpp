void f() { // opening comment
	int x = 1; // one two three four five six seven
// own line comment that is long enough to wrap around the margin here
}
