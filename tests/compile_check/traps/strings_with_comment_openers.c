/* compile-check: -std=c11 -pedantic-errors */
/* Comment delimiters and quotes inside literals are text. */
const char *u = "http://example.com/*";
const char *v = "*/ // '" "\"" ;
char w = '"', x = '/', y = '*';
_Static_assert(sizeof("//") == 3 && sizeof("/**/") == 5, "literal lengths");
_Static_assert('\\' == 92 && '\'' == 39, "escapes");
