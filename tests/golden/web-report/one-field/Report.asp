<%
Dim Cn
Dim Rs
Dim Connstr
Connstr = "DSN=shop"
Set Cn = server.CreateObject("adodb.connection")
Cn.Open Connstr

Set Rs = server.CreateObject("adodb.recordset")
Rs.Open "select * from [Orders]", Cn, 1, 1
%>
<html>
<head>
<!-- Formquill 1.1.2 2026/03/04 05:06:07-->
<title>select * from [Orders]</title>
<meta http-equiv="Content-Type" content="text/html; charset=iso-8859-1">
</head>

<body bgcolor="#FFFFFF" text="#000000">
<b>Source:</b>select * from [Orders]
<br>
<b>Data Date Time:</b> <%=now()%>
<br>
<b>Record count:</b> <%=rs.recordcount%>
<table width="100%" border="1" cellspacing="0" cellpadding="0">
  <tr> 
    <td bgcolor="#999999">ID&nbsp</td>
  </tr>
  <%
    Do Until Rs.eof
%>
  <tr> 
    <td><%=Rs(0)%>&nbsp</td>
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
