//Maya ASCII 2018 scene
requires maya "2018";
createNode place2dTexture -n "p";
	setAttr ".re" 2 3;
createNode animCurveTU -n "c";
	setAttr -s 2 ".ktv[0:1]" 1 0 10 5;
connectAttr "p.msg" ":defaultRenderUtilityList1.u" -na;
