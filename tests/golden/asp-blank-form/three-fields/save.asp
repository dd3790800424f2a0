<!-- Formquill 1.1.2 2026/03/04 05:06:07-->
<%
Dim Cn
Dim Rs
Dim Connstr
Connstr = "Provider=SQLite;Data Source=/srv/shop.db"
Set Cn = server.CreateObject("adodb.connection")
Cn.Open Connstr

Set Rs = server.CreateObject("adodb.recordset")
Rs.Open "select * from [Products]", Cn, 1, 3
Rs.AddNew
Rs("ID") = Request("txtfield0")
Rs("Name") = Request("txtfield1")
Rs("Price") = Request("txtfield2")
Rs.Update
Rs.Close
Response.write "Record updated"
%>
