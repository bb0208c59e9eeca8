# zxtext2p
10 pRiNt "\##%A\"";N$
20 IF A=1THEN GO TO 10
@x: goto @x
