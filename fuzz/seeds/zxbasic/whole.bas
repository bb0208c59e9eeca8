10 PRINT "HI"
20 GOTO 10
#autorun 20
#system DF_CC=D_FILE+3
#system FRAMES=1234
#screen collapsed
|HI|
||
||
||
||
||
||
||
||
||
||
||
||
||
||
||
||
||
||
||
||
||
||
|\{END}|
#variables
A=5
TOTAL=-1.5
A$="SAID ""HI"""
DIM B(2,2)=1,2,3,4
DIM C$(3)="ABC"
FOR I=1 TO 10 STEP 1 LINE 20
X=.1\[7D 4C CC CC CD]
#after 3F
