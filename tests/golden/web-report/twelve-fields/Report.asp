<%
Dim Cn
Dim Rs
Dim Connstr
Connstr = "DSN=shop"
Set Cn = server.CreateObject("adodb.connection")
Cn.Open Connstr

Set Rs = server.CreateObject("adodb.recordset")
Rs.Open "select * from [Wide]", Cn, 1, 1
%>
<html>
<head>
<!-- Formquill 1.1.2 2026/03/04 05:06:07-->
<title>select * from [Wide]</title>
<meta http-equiv="Content-Type" content="text/html; charset=iso-8859-1">
</head>

<body bgcolor="#FFFFFF" text="#000000">
<b>Source:</b>select * from [Wide]
<br>
<b>Data Date Time:</b> <%=now()%>
<br>
<b>Record count:</b> <%=rs.recordcount%>
<table width="100%" border="1" cellspacing="0" cellpadding="0">
  <tr> 
    <td bgcolor="#999999">Col1&nbsp</td>
    <td bgcolor="#999999">Col2&nbsp</td>
    <td bgcolor="#999999">Col3&nbsp</td>
    <td bgcolor="#999999">Col4&nbsp</td>
    <td bgcolor="#999999">Col5&nbsp</td>
    <td bgcolor="#999999">Col6&nbsp</td>
    <td bgcolor="#999999">Col7&nbsp</td>
    <td bgcolor="#999999">Col8&nbsp</td>
    <td bgcolor="#999999">Col9&nbsp</td>
    <td bgcolor="#999999">Col10&nbsp</td>
    <td bgcolor="#999999">Col11&nbsp</td>
    <td bgcolor="#999999">Col12&nbsp</td>
  </tr>
  <%
    Do Until Rs.eof
%>
  <tr> 
    <td><%=Rs(0)%>&nbsp</td>
    <td><%=Rs(1)%>&nbsp</td>
    <td><%=Rs(2)%>&nbsp</td>
    <td><%=Rs(3)%>&nbsp</td>
    <td><%=Rs(4)%>&nbsp</td>
    <td><%=Rs(5)%>&nbsp</td>
    <td><%=Rs(6)%>&nbsp</td>
    <td><%=Rs(7)%>&nbsp</td>
    <td><%=Rs(8)%>&nbsp</td>
    <td><%=Rs(9)%>&nbsp</td>
    <td><%=Rs(10)%>&nbsp</td>
    <td><%=Rs(11)%>&nbsp</td>
  </tr>
  <%
        rs.movenext
    Loop

    rs.close
    cn.close
%>
</table>
</body>
</html>
