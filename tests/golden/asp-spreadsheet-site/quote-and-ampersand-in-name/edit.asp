<!-- Formquill Version 1.1.2 2026/03/04 05:06:07-->
<!-- #include File= "general.asp" -->
<!-- #include File="database.asp" -->
<%
    Dim bmark
    Dim PageIdx
    
    Dim AbsolutePage
    Dim DefaultPosition
    Dim StartPosition
    Dim EndPosition
    Dim mode
    
    Dim size
    Dim MaxLength
    Dim ColumnName
    
    'mode
    '1: Add
    '2: Scroll up
    
    mode = request("mode")
    
    Set Rs = Session("Rs")
    
    DefaultPosition = Rs.AbsolutePosition
        
    PageSize = 15
 if len(Session("PageSize")) > 0 then
     If isnumeric(Session("PageSize")) = true then
         PageSize = Session("PageSize")
     end if 
    end if
    if len(Request("PageSize")) > 0 then
     if isnumeric(Request("PageSize")) = true then
         PageSize = Request("PageSize")
     end if
    end if
    Session("PageSize") = PageSize
    
    if len(request("page")) > 0 then
    
        if isnumeric(request("page"))=true then
        
                if cdbl(request("page")) > 0 and cdbl(request("page")) <= rs.pagecount then
                  
                    Rs.AbsolutePage = request("page")
                    DefaultPosition = Rs.AbsolutePosition
                
                end if
                    
        end if
        
    else
            
            if Rs.Recordcount > 0 then
            
                Rs.AbsolutePage = ceiling(DefaultPosition / Rs.PageSize)
                                
                if Rs.PageSize >= Rs.Recordcount  then
                    
                    Rs.AbsolutePage = 1
                    
                end if
            
                if AbsolutionPosition < 0 then
                    
                    if Rs.Recordcount > 0 then
                        
                        Rs.AbsolutePage = 1
                    
                    end if
                    
                end if
                
            end if
            
    end if
    
    StartPosition = Rs.AbsolutePosition
    AbsolutePage = Rs.AbsolutePage
    
%>
<html>
<head>
<script langauge="javascript">
    function window_onfocus() 
{
    document.frmfind.findstring.focus()
}
</script>
<title>Spread Sheet</title>
<meta http-equiv="Content-Type" content="text/html; charset=iso-8859-1">
<link rel="stylesheet" href="css/spreadsheet.css" type="text/css">
</head>

<body bgcolor="#FFFFFF" LANGUAGE=javascript onfocus="return window_onfocus()">

<table width="100%" border="0" cellspacing="0" cellpadding="0">
  <tr>
    <td><font face="Arial, Helvetica, sans-serif" size="2"><b><font size="5">Spread Sheet</font></b></font><br>
      <b><font face="Arial, Helvetica, sans-serif" size="2">Total record(s):</font></b> 
      <font face="Arial, Helvetica, sans-serif" size="2"><%=rs.recordcount%> </font><br>
    </td>
    <td valign="top" align="right"> 
      <div align="right"><font face="Arial, Helvetica, sans-serif" size="2">Version 1.0<a href="tutorial" target="_blank"><br>
        <br>
        </a></font></div>
    </td>
  </tr>
</table>
<table width="100%" border="0" cellspacing="1" cellpadding="0">
  <tr> 
    <td width="61%"> 
      <form name="frmfind" method="post" action="find.asp">
        <p><font face="Arial, Helvetica, sans-serif" size="2">Find [F8]: 
          <input type="text" name="findstring" value="" Language=JAVASCRIPT onkeydown="return record_onkeydown(<%=startposition-1%>,0)">
          in
<select name="fieldidx">
<option value="0">Say "R&D"</option>
</select>
          <input type="submit" name="BtnFind" value="Find">
          <input type="button" name="BtnRefresh" value = "Refresh" onClick="javascript:document.location.href('refresh.asp')")>
         </font>
      </form>
    </td>
<td width="21%">
      <form name="frmpagesize" method="post" action="edit.asp">
        <font face="Arial, Helvetica, sans-serif" size="2"> shows
        <input type="text" name="pagesize" value=" <%=PageSize%>" size="3" maxlength="3" onfocusout="return submit()">
        records per page </font>
      </form>
    </td>
    <td width="18%"> 
      <div align="right"> 
        <form name="frmchangepage" method="post" action="edit.asp">
          <font face="Arial, Helvetica, sans-serif" size="2"> Page: 
          <input type="text" name="page" size="5" maxlength="5" value="<%=Rs.AbsolutePage%>" LANGUAGE=javascript onfocusout="return submit()">
          / <%=Rs.Pagecount%></font> 
        </form>
      </div>
    </td>
  </tr>
</table>
<table width="100%" border="0" cellspacing="1"  bgcolor="#666666" cellpadding="0" height="70%">
<tr  valign="top"  bgcolor="#FFFFFF">
<td>
<table width="100%" border="0" cellspacing="0" cellpadding="0" bgcolor="#FFFFFF">
  <tr> 
    <td bgcolor="#CCCCCC" colspan="2"></td>
  </tr>
  <tr> 
    <td  bgcolor="#999999"><font face="Arial, Helvetica, sans-serif" size="2"> &nbsp&nbsp
      <a href= "sort.asp?sort=Say %22R%26D%22">Say "R&D"&nbsp 
      </a> </font></td>
<td  bgcolor="#999999"><font face="Arial, Helvetica, sans-serif" size="2">Action
       </font></td>
 
  </tr>
  <tr> 
    <td bgcolor="#666666" colspan="2"></td>
  </tr>

  <%
  
  EndPosition = 0
  
  if Rs.RecordCount > 0 then
    
    for pageidx=1 to Rs.PageSize 

%>
  <tr id = row<%=Rs.AbsolutePosition%> align="left" valign="top"> 
    <form name="form<%=Rs.AbsolutePosition%>" method="post" action="update.asp">
      <td>
                    <!--Say "R&D"-->
        &nbsp&nbsp<input  class="grid" type="text" name="txtfield0"  value="<%=Server.HTMLEncode(Rs(0) & "")%>" maxlength="255" size ="25,5" LANGUAGE=javascript onmouseover="return record_onfocus(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)" onfocus="return record_onfocus(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)" onfocusout="return record_onfocusout(row<%=Rs.AbsolutePosition%>, form<%=Rs.AbsolutePosition%>)" onkeydown="return record_onkeydown(<%=Rs.AbsolutePosition%>,0)" onkeyup="return record_onkeyup(<%=Rs.AbsolutePosition%>,0)">
      </td>
     <td>
                <input type="hidden" name = "Record"  value="<%=Rs.AbsolutePosition%>">
                <input type="submit"  name="BtnUpdate" value="Update" >
                <input type="button"  name="BtnDelete" value="Delete" onClick="javascript:deleterecord(form<%=Rs.AbsolutePosition%>)">
            </td>
    </form>
   
  </tr>
  
  <%
                EndPosition = Rs.absoluteposition
                rs.movenext
                
                if Rs.EOF = true then
                    exit for
                end if
        
        next
        
        If mode = 2 then
            DefaultPosition = EndPosition
        end if
    
        Rs.Absolutepage = Absolutepage
    

    end if
    
    
    
%>
<tr id = rownewrecord align="left" valign="top"> 
    <form name="formnewrecord" method="post" action="addnew.asp">
      <td>
                    <!-- Say "R&D" -->
        &nbsp;<input  class="Grid" type="text" name="txtfield0"  maxlength="255" size ="25,5" LANGUAGE=javascript onMouseOver="return record_onfocus(rownewrecord, formnewrecord)" onfocus="return record_onfocus(rownewrecord, formnewrecord)" onfocusout="return record_onfocusout(rownewrecord, formnewrecord)" onkeydown="return record_onkeydown(<%=Rs.AbsolutePosition%>,0)" onkeyup="return record_onkeyup(<%=Rs.AbsolutePosition%>,0)">
      </td>
    <td>
        <input type="submit"  name="BtnUpdate" value="Add new" >
    </td>
    </form>
  </tr>
</table>

</td>

</tr>

</table>



<br>
<table width="100%" border="0" cellspacing="0" cellpadding="0">
  <tr>
    <td> 
      <div align="right">
        <input type="button" name="BtnPreviousPage" value="&lt;&lt; Previous" onClick="javascript:document.location.href('edit.asp?page=<%=AbsolutePage-1%>')">
        <input type="button" name="BtnNextPage" value="Next &gt;&gt;" onClick="javascript:document.location.href('edit.asp?page=<%=AbsolutePage+1%>')">
      </div>
    </td>
  </tr>
</table>

<script language="javascript">

    var recordcount;
    var absolutepage;
    var pagecount;
    var pagesize; 
    var startposition;
    var endposition;
    var fieldcount;

    var isloading;
    var isscrolling;
    
    var currentform;
    var currentrow;
    
    recordcount = <%=Rs.Recordcount%>;
    absolutepage = <%=AbsolutePage%>;
    pagecount = <%=Rs.pagecount%>;
    pagesize = <%=Rs.pagesize%>;
    startposition = <%=StartPosition%>;
    endposition = <%=EndPosition%>;
    fieldcount = <%=Rs.Fields.count%>;
    
    isloading = -1;
    isscrolling = -1;

    function deleterecord(myform)
    {
        myform.action='delete.asp';
        myform.submit();
    }
    
    function record_onfocus(row,thisform) {
                        
             record_onfocusout(currentrow,currentform);
            row.style.backgroundColor = '#CCCCCC';
                        thisform.txtfield0.style.backgroundColor = '#CCCCCC';
                        
            currentform = thisform;
            currentrow = row;
            
    }
        
    function record_onfocusout(row,thisform){
            row.style.backgroundColor = '#FFFFFF'
                        thisform.txtfield0.style.backgroundColor = '#FFFFFF';
                        
    }
    
        <% if defaultposition > 0 then%>
            
             currentform= document.forms("form<%=DefaultPosition%>");
             currentrow= row<%=DefaultPosition%>;
             record_onfocus(row<%=DefaultPosition%>,document.forms("form<%=DefaultPosition%>"));
             document.forms("form<%=DefaultPosition%>").txtfield0.focus();
            
        <%end if%>
                    
  <%select case mode%>
  <%case 1%>
        formnewrecord.txtfield0.focus();
  <%case 2%>
  <%case else%>
          document.frmfind.findstring.focus();
  <%end select%>
        
    function record_onkeydown(recordid,txtfieldid) {
                            
            isscrolling = 0;
            
            if (recordcount == 0)
            {
                return 0;
            }
            
            Key = window.event.keyCode;

            if (Key== 33)
            {
                if ((absolutepage > 1) && (pagecount > 1))
                {
                    if (isloading==-1)
                    {
                        document.location.href('edit.asp?page=' + (absolutepage -1));
                        
                    }
                    isloading = 0;
                } 
            }
            
            else if (Key == 34)
            {
                if (absolutepage < pagecount)
                {
                    if (isloading==-1)
                    {
                        document.location.href('edit.asp?page=' + (absolutepage +1));
                    }
                    isloading = 0;
                } 
            }
            else if (Key==35)
                    document.forms("form" + endposition).item("txtfield" + txtfieldid).focus();

            else if (Key==36)
                    document.forms("form" + startposition).item("txtfield" + txtfieldid).focus();

            else if (Key==38)
            {
                if (recordid > startposition)
                {
                    document.forms("form" + (recordid - 1)).item("txtfield" + txtfieldid).focus();
                }
            
                else if (recordid = startposition)
                {
                    if (absolutepage  > 1)
                    {
                        if (isloading==-1)
                        {
                            document.location.href('edit.asp?mode=2&page=' + (absolutepage - 1));
                        }
                        isloading = 0;
                    } 
                }
            }
            
            else if (Key==40)
            {
                if (recordid < endposition && recordid < recordcount)
                {
                    document.forms("form" + (recordid + 1)).item("txtfield" + txtfieldid).focus();
                } 
                else if (recordid = endposition)
                {
                    if (absolutepage < pagecount)
                    {
                        if (isloading==-1)
                        {
                            document.location.href('edit.asp?page=' + (absolutepage +1));
                            
                        }
                        isloading = 0;
                    } 
                }
            }
                        
            else if (Key==115)
                document.location.href('refresh.asp');
                
            else if (Key==119)
            {
                document.frmfind.findstring.value= "";
                document.frmfind.findstring.focus();
            };
        };
        
        function record_onkeyup(recordid,txtfieldid) {
        
            isscrolling = -1;
        };
        
</script>
</body>
</html>
<%

            Set Session("Rs") = Rs

%>

