int main()
{
if (a) {
x = 1;
} else {
y = 2;
}
return 0;
}
garbage {{{
