<!-- Formquill 1.1.2 2026/03/04 05:06:07-->
<%
Dim Cn
Dim Rs
Dim Connstr
Connstr = "DSN=shop"
Set Cn = server.CreateObject("adodb.connection")
Cn.Open Connstr

Set Rs = server.CreateObject("adodb.recordset")
Rs.Open "select * from [Orders]", Cn, 1, 3
Rs.AddNew
Rs("Say ""Hi""") = Request("txtfield0")
Rs.Update
Rs.Close
Response.write "Record updated"
%>
