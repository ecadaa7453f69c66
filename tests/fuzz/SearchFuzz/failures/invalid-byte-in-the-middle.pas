
x Ã©
ÿ
x
