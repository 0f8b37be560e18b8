/* compile-check: -std=c99 -pedantic-errors */
/* Where trigraphs are replaced (strict C before C23), the formatter copies
   literals and comments as they are, so they keep their meaning. */
char s[] = "??/??/??=??(??)??<??>??!??'??-";
int t[sizeof s == 10 ? 1 : -1];
/* ??/ */
int u;
