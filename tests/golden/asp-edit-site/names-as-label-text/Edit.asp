<html>
<head>
<title>Form 1
</title>
</head>
<script language="javascript">
    
    function BtnMoveNext_onclick() {
        form1.action= 'movenext.asp';
        form1.submit()
    }
    
    function BtnMovePrevious_onclick() {
        form1.action= 'moveprevious.asp';
        form1.submit()
    }
    
    function BtnMoveFirst_onclick() {
        form1.action= 'movefirst.asp';
        form1.submit()
    }
    
    function BtnMoveLast_onclick() {
        form1.action= 'movelast.asp';
        form1.submit()
    }
    
    function BtnAddnew_onclick() {
        form1.action= 'addnew.asp';
        form1.submit()
    }
    
    function BtnUpdate_onclick() {
        form1.action= 'update.asp';
        form1.submit()
    }
    
    function BtnRefresh_onclick() {
        form1.action= 'refresh.asp';
        form1.submit()
    }
    
    function BtnDelete_onclick() {
        form1.action= 'Delete.asp';
        form1.submit()
    }
    
    function BtnCancel_onclick() {
        form1.action= 'Cancel.asp';
        form1.submit()
    }
    
    
    function TxtPosition_OnKeyDown(e) {

        Key = window.event.keyCode;
        
        if (Key == 13)
        {
            //if (IsNaN(txtposition.value)==false)
            //{
                document.location.href= 'goto.asp?pos=' + txtposition.value;
            //}
        }
        
    }
    
</script>
<%

Dim Rs
Set Rs = server.CreateObject("adodb.recordset")

Set Rs = Session("Rs")

%>
<font face="Arial, Helvetica, sans-serif" size="2"><b>Source:</b> &nbsp <%=Rs.Source%> </font> <br>

<%
    
    if Rs.EOF = False and Rs.BOF = False then 
    
        if Rs.EditMode = 0  then
    
%>
            <font face="Arial, Helvetica, sans-serif" size="2"><b>Position:</b> &nbsp <input type="text" name="txtposition" value="<%=Rs.AbsolutePosition%>" size="<%=len(Rs.RecordCount)%>" OnKeyDown="return TxtPosition_OnKeyDown()"> / <%=Rs.RecordCount%> </font><br>
<%

        end if
    
    end if
%>


</p>
<form name="form1" method="post" action="update.asp">
  <table width="100%" border="1" cellspacing="0" cellpadding="0">
<%
    
    if  Rs.EOF = False and Rs.BOF = False  then
        
%>

    <tr> 
      <td colspan="2">Form</td>
    </tr>
    <tr> 
      <td width="19%">Order ID:</td>
      <td width="81%"> 
        <input type="text" name="txtfield0" value="<%=Server.HTMLEncode(Rs(0) & "")%>">
      </td>
    </tr>
    <tr> 
      <td width="19%">R&D:</td>
      <td width="81%"> 
        <input type="text" name="txtfield1" value="<%=Server.HTMLEncode(Rs(1) & "")%>">
      </td>
    </tr>
    <tr> 
      <td width="19%">a<b:</td>
      <td width="81%"> 
        <input type="text" name="txtfield2" value="<%=Server.HTMLEncode(Rs(2) & "")%>">
      </td>
    </tr>
    <tr> 
      <td width="19%">Größe:</td>
      <td width="81%"> 
        <input type="text" name="txtfield3" value="<%=Server.HTMLEncode(Rs(3) & "")%>">
      </td>
    </tr>
    
<%

    else
    
        Response.Write "No record"
    
    end if
    
%>
    <tr> 
      <td colspan="2">
        <div align="center"><br>
 <% 
        if  Rs.EOF = False and Rs.BOF = False  then
    
            if Rs.EditMode = 0 then
%>      
         
            <input type="button" name="BtnRefresh" value="Refresh" onClick="return BtnRefresh_onclick()">
            <input type="button" name="BtnFirst" value="First" onClick="return BtnMoveFirst_onclick()">
             <input type="button" name="BtnLast" value="Last" onClick="return BtnMoveLast_onclick()">
             <input type="button" name="BtnPrevious" value="Previous" onClick="return BtnMovePrevious_onclick()">
             <input type="button" name="BtnNext" value="Next" onclick="return BtnMoveNext_onclick()">
              <input type="button" name="BtnDelete" value="Delete" onClick="return BtnDelete_onclick()">
             <input type="button" name="BtnAddnew" value="Add new" onClick="return BtnAddnew_onclick()">    
             
<%
            end if
        
        end if      
%>

<%
        if  Rs.EOF = True and Rs.BOF = True  then
%>
            <input type="button" name="BtnAddnew" value="Add new" onClick="return BtnAddnew_onclick()"> 
<%
        end if
%>       
        <input type="submit" name="BtnUpdate" value="Update" onClick="return BtnUpdate_onclick()">
 <% 
        if  Rs.EOF = False and Rs.BOF = False  then
    
            if not Rs.EditMode = 0 then

%>
                <input type="button" name="BtnCancel" value="Cancel" onClick="return BtnCancel_onclick()">
<%
            end if
        
        end if
%>  
        </div>
      </td>
    </tr>
  </table>
</form>

