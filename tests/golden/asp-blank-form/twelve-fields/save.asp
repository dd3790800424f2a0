<!-- Formquill 1.1.2 2026/03/04 05:06:07-->
<%
Dim Cn
Dim Rs
Dim Connstr
Connstr = "DSN=shop"
Set Cn = server.CreateObject("adodb.connection")
Cn.Open Connstr

Set Rs = server.CreateObject("adodb.recordset")
Rs.Open "select * from [Wide]", Cn, 1, 3
Rs.AddNew
Rs("Col1") = Request("txtfield0")
Rs("Col2") = Request("txtfield1")
Rs("Col3") = Request("txtfield2")
Rs("Col4") = Request("txtfield3")
Rs("Col5") = Request("txtfield4")
Rs("Col6") = Request("txtfield5")
Rs("Col7") = Request("txtfield6")
Rs("Col8") = Request("txtfield7")
Rs("Col9") = Request("txtfield8")
Rs("Col10") = Request("txtfield9")
Rs("Col11") = Request("txtfield10")
Rs("Col12") = Request("txtfield11")
Rs.Update
Rs.Close
Response.write "Record updated"
%>
