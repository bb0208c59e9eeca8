#machine zx80
10 PRINT "HI"
20 GO TO 10
#system E_PPC=10
