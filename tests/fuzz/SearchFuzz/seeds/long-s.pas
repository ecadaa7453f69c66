ſ
s
S
x
